#pragma once
// Run calculators of languages the application knows without a module
// bundle, for the built-in language module to call while it answers message
// 5: grep search and replacement patterns ('GrpS', 'GrpR'), shell scripts
// and the shell worksheet ('Shel', 'ShWk') and 'GitC',
// whose lines beginning with "#" are comments. Each reads the gapped text of
// the message-5 block from the start offset, adds runs in ascending order
// tagged with the given language through the callbacks' add-run service, and
// stops as soon as that answers false. Each answers true.

#include "languages/XQLMInterface.h"

bool CalculateGrepPatternRuns(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, OSType language,
                              SInt32 start);
bool CalculateReplacementPatternRuns(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks,
                                     OSType language, SInt32 start);
bool CalculateShellRuns(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, OSType language,
                        SInt32 start);
bool CalculateHashLineCommentRuns(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, OSType language,
                                  SInt32 start);
