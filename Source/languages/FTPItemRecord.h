#pragma once
// FTPItemRecord: one entry of a remote folder listing (name, kind, date), as
// the remote-file browser and the save-to-server dialog list them. Holds its
// name and date retained; immutable once made.

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

class FTPItemRecord : public NSObject {
public:
    enum Kind : int { kFolder = 1, kFile = 3, kAlias = 4 };
    // (+1) Other kinds than the three are kept as they come.
    FTPItemRecord(NSString* name, int kind, NSDate* date = nullptr) : fName(name), fKind(kind), fDate(date) {}
    const char* className() const override { return "FTPItemRecord"; }

    NSString* name() const { return fName.Get(); }
    int kind() const { return fKind; }
    NSDate* date() const { return fDate.Get(); }

protected:
    ~FTPItemRecord() override = default;

private:
    ObjectRef<NSString*> fName;
    int fKind;
    ObjectRef<NSDate*> fDate;
};
