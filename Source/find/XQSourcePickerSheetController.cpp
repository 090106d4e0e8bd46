#include "find/XQSourcePickerSheetController.h"

XQSourcePickerSheetController::XQSourcePickerSheetController() : fItems(ItemsForAllSearchSources()) {}

SourcePickerItem* XQSourcePickerSheetController::ItemMatchingLocation(CFURLRef url) const {
    for (const auto& item : fItems)
        if (SourcePickerItem* found = item->ItemMatchingLocation(url))
            return found;
    return nullptr;
}

void XQSourcePickerSheetController::AddUserItems(std::vector<CFURLRef> locations) {
    SourcePickerItem* group = UserItems();
    if (!group || locations.empty())
        return;
    for (CFURLRef location : locations)
        group->AddChild(std::make_unique<SourcePickerItem>(location))->SetChecked(SourcePickerItem::kChecked);
    group->SetCanBeChecked(true);
    group->SetChecked(SourcePickerItem::kChecked);
}

void XQSourcePickerSheetController::ReconcileSourceList(const SourceNodeDataArray& sources) {
    std::vector<CFURLRef> collected;
    for (SInt32 i = 0; i < sources.GetCount(); ++i) {
        CFURLRef location = sources.GetItemAt(i).location;
        if (!location)
            continue;
        FSRef ref;
        if (SourcePickerItem* found = ItemMatchingLocation(location))
            found->SetChecked(SourcePickerItem::kChecked);
        else if (CFURLGetFSRef(location, &ref))
            collected.push_back(location);
    }
    AddUserItems(std::move(collected));
}

void XQSourcePickerSheetController::AddChosenLocations(CFArrayRef urls) {
    std::vector<CFURLRef> chosen;
    for (CFIndex i = 0; urls && i < CFArrayGetCount(urls); ++i)
        chosen.push_back(static_cast<CFURLRef>(CFArrayGetValueAtIndex(urls, i)));
    AddUserItems(std::move(chosen));
}

void XQSourcePickerSheetController::CollectCheckedSources(SourceNodeDataArray& out) const {
    for (const auto& item : fItems)
        AppendCheckedPickerItems(*item, out);
}
