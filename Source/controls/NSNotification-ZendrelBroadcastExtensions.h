#pragma once
// The category ZendrelBroadcastExtensions on NSNotification: what a
// broadcaster's message carries when it is mirrored as a notification (user
// info "object": a value holding the object pointer; "param": a copy of the
// parameter's bytes, a value holding a pointer, or an object).

#include "Foundation/NSNotification.h"

class TObject;

namespace NSNotificationZendrelBroadcastExtensions {
// The object pointer under "object"; null when there is none.
TObject* broadcastObject(const NSNotification* self);
// The bytes of a data parameter (valid while the notification lives), else
// the pointer of a value parameter, else null.
void* broadcastParameter(const NSNotification* self);
// The object under "param"; nil for the null placeholder or no parameter.
NSObject* broadcastParameterAsObject(const NSNotification* self);
}  // namespace NSNotificationZendrelBroadcastExtensions
