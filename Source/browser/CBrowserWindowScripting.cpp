// The browser window to scripts: the navigation bar, the editor's display
// settings (through its display-properties record), the visibility of its
// status items, and the selection (the editor's while it has the focus,
// else the list's).

#include "browser/CBrowserWindow.h"

#include "AppleEvents/AESend.h"
#include "browser/MBrowserEditorBars.h"
#include "foundation/Exception.h"
#include "scripting/CAEDesc.h"
#include "scripting/CAERecord.h"
#include "textview/CTextView.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Size answered for a value whose length is not fixed, such as the text of 'SoLn'.
constexpr int kVariableSize = -1;
constexpr AEValueKind kListedProperty = 23;
constexpr AEValueKind kUnlistedProperty = 7;
constexpr DescType kCurlyQuotesProperty = 0xD2D3D4D5;  // the curly quotes in Mac Roman

bool IsOneOf(DescType prop, std::initializer_list<DescType> codes) {
    return std::find(codes.begin(), codes.end(), prop) != codes.end();
}

// Booleans of the editor's display record written through the record.
bool IsRecordBoolean(DescType prop) {
    return IsOneOf(prop, {'AuEx', 'AuIn', 'Bal ', 'Gttr', 'Lin#', 'SfWr', 'ShIn', 'ShSp', kCurlyQuotesProperty});
}

// Booleans read from the record that switch status items when written.
bool IsRecordStatusItem(DescType prop) { return IsOneOf(prop, {'Curs', 'FcnP', 'STXS'}); }

// Status items the window itself answers for.
bool IsStatusItem(DescType prop) {
    return IsOneOf(prop,
                   {'CntP', 'DDat', 'DLck', 'DNav', 'DSta', 'IncP', 'Mgni', 'MrkP', 'SLBT', 'ShLn', 'TxOp', 'TxtE'});
}

bool IsRecordShort(DescType prop) { return IsOneOf(prop, {'ChWd', 'SplP', 'TabW', 'ptps'}); }

// Other values written through the record, and the type each is read as.
DescType RecordValueType(DescType prop) {
    // Zero doubles as "not one of these", and both GetPropertyData and IsRecordWritten test for
    // it. A case added here therefore makes its property readable and writable through the record
    // at once.
    switch (prop) {
    case 'NSTF': return 'tdta';
    case 'SoLn': return typeUnicodeText;
    case 'WrMd': return typeEnumerated;
    case 'ptxf': return 'TEXT';
    case 'txst':
    case 'ustl': return typeAEList;
    default: return 0;
    }
}

// 'Colr' and 'TMAG' go through the record only when written. On reading, 'Colr' is a constant true
// and 'TMAG' is left to CWindow.
bool IsRecordWritten(DescType prop) {
    return IsRecordBoolean(prop) || IsRecordShort(prop) || RecordValueType(prop) != 0 || prop == 'Colr' ||
           prop == 'TMAG';
}

// Either out pointer may be null when the caller does not want that part; the kind is passed back
// so that a caller can answer in one return statement.
AEValueKind Answer(DescType* outType, int* outSize, DescType type, int size, AEValueKind info) {
    if (outType)
        *outType = type;
    if (outSize)
        *outSize = size;
    return info;
}

}  // namespace

// Raises instead of answering an empty descriptor, so a script that asks for 'sele' or 'pusl'
// without focus in the editor gets errAENoSuchObject unless an override fills the descriptor.
void CBrowserWindow::GetListSelectionDesc(CAEDesc&) { RaiseOSErr(CODE_LOCATION, errAENoSuchObject); }

AEValueKind CBrowserWindow::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                            AEFlags flags, void* context) {
    if (IsRecordBoolean(prop) || IsRecordStatusItem(prop) ||
        IsOneOf(prop, {'NavB', 'PhBr', 'SSta', 'Stat', 'TabS'}))
        return Answer(outType, outSize, typeBoolean, 1, kListedProperty);
    if (prop == 'Colr')
        return Answer(outType, outSize, typeBoolean, 1, kUnlistedProperty);
    if (prop == 'SoLn')
        return Answer(outType, outSize, 'TEXT', kVariableSize, kListedProperty);
    return CWindow::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
}

// Answers the window's own properties first, then the selection according to focus, then whatever
// the editor's display record holds; any other code goes to CWindow.
DescType CBrowserWindow::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                         AETypeList* requested) {
    switch (prop) {
    case 'NavB':
        return out.SetBoolean(IsNavigationBarVisible());
    case 'PhBr':
        return out.SetBoolean(fEditor && GetEditorTextView()->GetShowPageGuide());
    case 'TabS':
        return out.SetBoolean(fEditor && GetEditorTextView()->GetShowTabStops());
    case 'Stat':
    case 'mod?':
        return out.SetBoolean(false);
    case 'Colr':
        return out.SetBoolean(true);
    case 'sele':
    case 'pusl':
        if (fEditor && GetEditorTextView()->IsFocus())
            return CWindow::GetPropertyData(prop, out, desired, flags, context, requested);
        GetListSelectionDesc(out);
        return out.GetType();
    default:
        break;
    }
    const bool fromRecord = IsRecordBoolean(prop) || IsRecordStatusItem(prop) || IsRecordShort(prop) ||
                            RecordValueType(prop) != 0;
    if (!fromRecord)
        return CWindow::GetPropertyData(prop, out, desired, flags, context, requested);
    CAETempRecord record;
    // Without an editor the record stays empty, so booleans read as false and shorts as 0 through
    // the fallbacks passed below, rather than as an error.
    if (CTextView* editor = GetEditorTextView())
        editor->GetDisplayProperties(&record);
    if (IsRecordBoolean(prop) || IsRecordStatusItem(prop))
        return out.SetBoolean(record.GetBoolean(prop, false, kAEFlagQuiet | kAEFlagCoercionQuiet));
    if (IsRecordShort(prop))
        return out.SetSInt16(record.GetSInt16(prop, 0, kAEFlagQuiet | kAEFlagCoercionQuiet));
    // 'ustl' has no entry of its own on reading: it is answered from 'txst', so both codes give
    // the same list.
    const DescType stored = prop == 'ustl' ? DescType('txst') : prop;
    return record.GetParamDesc(stored, out, RecordValueType(prop), flags);
}

// Group A: the value goes to the editor in a record of its code.
bool CBrowserWindow::SetDisplayProperty(DescType prop, const AEDesc& value) {
    // Having no editor raises here, whereas the other editor branches of SetProperty return false.
    // The result is never false, which is why SetProperty ignores it.
    CTextView* editor = GetEditorTextView();
    if (!editor)
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    CAETempRecord record;
    record.PutParamDesc(prop, value, 0);
    if (OSErr err = editor->SetDisplayProperties(&record))
        RaiseOSErr(CODE_LOCATION, err);
    // Reached only after the editor has accepted the value, since an error from it raises first.
    UpdateNavigationBarInset();
    return true;
}

bool CBrowserWindow::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    CTextView* editor = GetEditorTextView();
    switch (prop) {
    case 'NavB': {
        const bool visible = CAEDesc::Over(value).GetBoolean();
        // Acts on a real change only. A window without bars accepts the write and does nothing.
        if (fBars && visible != fBars->IsNavigationBarVisible())
            fBars->SetNavigationBarVisible(visible);
        return true;
    }
    case 'PhBr':
    case 'TabS':
        if (!editor)
            return false;
        if (prop == 'PhBr')
            editor->SetShowPageGuide(CAEDesc::Over(value).GetBoolean());
        else
            editor->SetShowTabStops(CAEDesc::Over(value).GetBoolean());
        return true;
    case 'Stat':
        return true;
    default:
        break;
    }
    if (IsRecordStatusItem(prop) || IsStatusItem(prop)) {
        if (!editor)
            return false;
        // The data sent is the address of this call's own parameter, so a listener must copy the
        // code and not keep the pointer.
        editor->BroadcastMessageWithTransientData(CFSTR("StatusBarVisibilityPropertyChange"), this, &prop);
        return true;
    }
    if (IsRecordWritten(prop)) {
        SetDisplayProperty(prop, value);
        // The tab width is the one record property that is also handed to CWindow, and only once
        // the editor has taken it.
        if (prop == 'TabW')
            CWindow::SetProperty(prop, value, flags, context);
        return true;
    }
    return CWindow::SetProperty(prop, value, flags, context);
}
