#pragma once
// The setup window's list editors: a list of the stored entries (a click
// selects a row, Shift-click adds one, a double click edits it) with Add,
// Edit and Remove buttons. Remove asks first ("Delete the pattern “%@”?",
// "Delete the selected patterns?" ...) and removes only on Delete.
//
// XQPatternsListPane shows the grep-pattern manager's patterns and edits
// them in the pattern editor sheet; its rows can be moved (moveRows, the
// move of a drag and drop). XQFiltersListPane shows a copy of the stored
// file filters sorted by name and edits them in the rule editor sheet; a
// filter removed here leaves the store at once.
//
// Life: made once by the setup window and kept by it. Main thread only.

#include "prefs/window/XQSetupWindowController.h"

#include <set>
#include <string>
#include <vector>

class XQSetupListPane : public XQSetupEditor {
public:
    virtual size_t count() const = 0;
    virtual std::string nameAt(size_t row) const = 0;
    virtual std::string detailAt(size_t row) const { (void)row; return {}; }

    const std::set<size_t>& selectedRows() const { return fSelected; }
    void selectRows(std::set<size_t> rows);
    // The buttons' actions.
    virtual void addEntry() = 0;
    void editSelected();
    void removeSelected();
    void reload();
    NSView* listView() const { return fList; }

    NSView* initialFirstResponder() const override { return nullptr; }

protected:
    // The pane's nouns: "pattern" / "patterns".
    virtual const char* noun() const = 0;
    virtual const char* pluralNoun() const = 0;
    virtual void editEntry(size_t row) = 0;
    // The rows, ascending, after the user agreed.
    virtual void removeEntries(const std::vector<size_t>& rows) = 0;
    NSView* loadView() override;
    void viewDidLoad() override;

private:
    std::set<size_t> fSelected;
    NSView* fList = nullptr;  // a subview of the pane's view
};

class XQPatternsListPane : public XQSetupListPane {
public:
    static const Class& EditorClass();
    const char* className() const override { return "XQPatternsListPane"; }
    size_t count() const override;
    std::string nameAt(size_t row) const override;
    std::string detailAt(size_t row) const override;
    void addEntry() override;
    // Moves the rows (ascending) to the gap before `to`, selecting the moved block.
    void moveRows(const std::vector<size_t>& rows, size_t to);

protected:
    const char* noun() const override { return "pattern"; }
    const char* pluralNoun() const override { return "patterns"; }
    void editEntry(size_t row) override;
    void removeEntries(const std::vector<size_t>& rows) override;
};

class XQFiltersListPane : public XQSetupListPane {
public:
    static const Class& EditorClass();
    const char* className() const override { return "XQFiltersListPane"; }
    size_t count() const override { return fFilters.size(); }
    std::string nameAt(size_t row) const override;
    void addEntry() override;
    // The stored filters again (sorted by name).
    void readFilters();

protected:
    const char* noun() const override { return "filter"; }
    const char* pluralNoun() const override { return "filters"; }
    void editEntry(size_t row) override;
    void removeEntries(const std::vector<size_t>& rows) override;
    void viewDidLoad() override;

private:
    std::vector<ObjectRef<CFDictionaryRef>> fFilters;
};

class XQBookmarksListPane : public XQSetupListPane {
public:
    static const Class& EditorClass();
    const char* className() const override { return "XQBookmarksListPane"; }
    size_t count() const override;
    std::string nameAt(size_t row) const override;
    // The URL, never with its password.
    std::string detailAt(size_t row) const override;
    void addEntry() override;

protected:
    const char* noun() const override { return "bookmark"; }
    const char* pluralNoun() const override { return "bookmarks"; }
    void editEntry(size_t row) override;
    void removeEntries(const std::vector<size_t>& rows) override;
};

// Registers the editor classes of this library (once).
void RegisterSetupEditors();
