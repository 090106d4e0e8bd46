#pragma once
// AECreateInfo: the parameters of a create-element event ('core'/'crel'),
// decoded once: the class to make ('kocl'), where to put it ('insh': the
// container, the position and the element next to which or in whose place
// the new one goes), its initial data ('data') and its initial properties
// ('prdt'). A missing 'kocl' raises errAEDescNotFound; a mistyped one errAECoercionFail.

#include "AppleEvents/AEDataModel.h"

class AECreateInfo {
public:
    explicit AECreateInfo(const AppleEvent& event);
    ~AECreateInfo();
    AECreateInfo(const AECreateInfo&) = delete;
    AECreateInfo& operator=(const AECreateInfo&) = delete;

    DescType classToCreate = 0;
    DescType position = 0;  // 'befo', 'afte', 'bgng', 'end ', 'rplc', 'in  '; 0 without 'insh'
    AEDesc container{typeNull, nullptr};
    AEDesc referenceObject{typeNull, nullptr};  // for 'befo', 'afte' and 'rplc'
    AEDesc data{typeNull, nullptr};
    AERecord properties{typeNull, nullptr};  // an empty record when absent

private:
    void DisposeAll() noexcept;
    void ReadInsertionLocation(const AppleEvent& event);
};
