/*
 * Hands out one constant table of preference keys and property codes as a span, so callers walk it
 * without copying or owning it.
 */
#include "textview/StatusItemPreferences.h"

std::span<const StatusItemPreference> StatusItemPreferences() {
    // Static storage keeps the returned span valid after the call. The order is part of the
    // contract: a row put among the first seven shifts the navigation bar's group.
    static const StatusItemPreference kPreferences[] = {
        {CFSTR("NavbarShowDocumentNavigation"), 'DNav'},         {CFSTR("ToolbarShowTextOptionsMenu"), 'TxOp'},
        {CFSTR("NavbarShowFunctionMenu"), 'FcnP'},               {CFSTR("NavbarShowMarkerMenu"), 'MrkP'},
        {CFSTR("NavbarShowCounterpartButton"), 'CntP'},          {CFSTR("NavbarShowIncludedFilesMenu"), 'IncP'},
        {CFSTR("NavbarShowDocumentIcon"), 'DSta'},               {CFSTR("TextStatusBarShowCursorPosition"), 'Curs'},
        {CFSTR("TextStatusBarShowLanguageMenu"), 'ShLn'},        {CFSTR("TextStatusBarShowTextEncodingMenu"), 'TxtE'},
        {CFSTR("TextStatusBarShowLineBreakMenu"), 'SLBT'},       {CFSTR("TextStatusBarShowDocumentStatistics"), 'STXS'},
        {CFSTR("TextStatusBarShowDocumentLockState"), 'DLck'},   {CFSTR("TextStatusBarShowDocumentDate"), 'DDat'},
        {CFSTR("TextStatusBarShowMagnification"), 'Mgni'},
    };
    return kPreferences;
}
