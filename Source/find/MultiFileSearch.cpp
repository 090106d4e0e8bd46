#include "find/MultiFileSearch.h"

#include "foundation/Exception.h"

bool DoMultiFileSearchEvent(TAEServerEvent&, CAEList&) {
    RaiseOSErr(CODE_LOCATION, -1708);
}
