#pragma once
// The object support library: resolving object specifiers by calling back
// into the application.
//
// An object specifier (AEPackObject.h) names an object as a chain of steps,
// each a record of type 'obj ' with the desired class ('want'), the container
// ('from'), the key form ('form') and the key data ('seld'). AEResolve walks
// the chain from its outermost container outwards and, for every step, calls
// the object accessor installed for (desired class, type of the container's
// token). The accessor answers a token: a descriptor of the application's
// choosing that stands for the object it found. The token of one step is the
// container token of the next; once the next step has its token, the library
// disposes the previous one (AEDisposeToken). The last token is the answer.
//
// The outermost container is
//   'null'   the application: the container token is a 'null' descriptor and
//            the container class typeNull;
//   'exmn'   the object under examination in a whose test: while the library
//            evaluates a test itself, the token of the element being examined
//            (container class: the class of the elements); otherwise the 'exmn'
//            descriptor itself (container class 'exmn').
// The container class of a nested step is the desired class of its container.
//
// Key forms: the key data goes to the accessor as it stands, except for
//   'rang'   the key data must be a record with 'star' and 'stop' (the
//            boundaries, specifiers relative to the container or values); the
//            record reaches the accessor unchanged, with key form 'rang';
//   'test'   a whose test: a comparison ('cmpd': 'relo' operator, 'obj1' and
//            'obj2' operands) or a logical record ('logi': 'logc' 'AND ', 'OR  '
//            or 'NOT ', and a 'term' list of tests), or 'null' for a test every
//            element passes. With kAEIDoWhose the accessor gets key form 'whos'
//            and a record of type 'whos' with 'kidx' (the absolute ordinal
//            'all ', type 'abso') and 'ktst' (the test). Without it the library
//            evaluates the test: it counts the container's elements of the
//            desired class (count callback), gets each by index ('indx' with a
//            'long'), and keeps those that pass. An operand that is an 'obj '
//            rooted in 'exmn', or 'exmn' itself, stands for the element under
//            examination; other specifiers are resolved as usual; any other
//            descriptor is a value. The comparison is the compare callback's
//            (operand tokens are the library's and are disposed after the
//            call). 'AND ' and 'OR  ' stop at the first term that decides; 'NOT '
//            takes exactly one term. The answer is a 'list' of the tokens of the
//            elements that passed (empty when none did) or, with kAEIDoMarking
//            and a get-mark-token callback that gives a mark token, that mark
//            token with every passing element marked in turn (index 1, 2, ...).
//
// Error tokens: an accessor may answer a token of type 'ErrT' (a record
// carrying 'errn' and whatever else describes the failure) instead of an
// error status. The walk ends there: no further accessor is called, theToken
// holds that token (the caller disposes it) and AEResolve answers its 'errn'
// (a 'long'; errAENoSuchObject when it has none).
//
// Errors: an accessor's status ends the walk and is AEResolve's answer
// (errAEEventNotHandled from an accessor is passed up as it is; no other
// accessor is tried). A missing 'want', 'from', 'form' or 'seld' (or 'star',
// 'stop', 'relo', 'obj1', 'obj2', 'logc', 'term') answers errAEDescNotFound; a
// field that cannot be had as its type (four-character codes for 'want', 'form',
// 'relo', 'logc') errAECoercionFail; a step that is not a record, a code that is
// not four bytes, or chains and tests nested deeper than kAEMaximumResolveDepth
// errAENotAEDesc; a specifier or container that is not an object
// errAENotAnObjSpec; a test of another type errAEBadTestKey; a logical operator
// other than the three errAENoSuchLogical; a 'NOT ' without exactly one term, or
// an 'AND '/'OR  ' without terms, errAEWrongNumberArgs; no accessor for a step
// errAEAccessorNotFound; a test evaluated without a count or compare callback
// errAEEventNotHandled; a negative count errAENegativeCount. On every error
// the tokens made so far are disposed and theToken is 'null' (except for an
// error token), and when a get-error-descriptor callback is installed the
// descriptor it answers receives a copy of the step that failed (its previous
// contents are disposed).
//
// The tables and callbacks may be changed from any thread; AEResolve itself
// runs on the caller's thread and calls back on it.

#include "AppleEvents/AEDataModel.h"

// ---------------------------------------------------------------------------
// Callback flags of AEResolve.

enum : SInt16 {
    kAEIDoMinimum = 0,
    kAEIDoWhose = 1,     // whose tests go to the accessor as 'whos' keys
    kAEIDoMarking = 4,   // whose results are marked through the mark callbacks
    kAEPassSubDescs = 8,
    kAEResolveNestedLists = 16,
    kAEHandleSimpleRanges = 32,
    kAEUseRelativeIterators = 64,
};
// Accepted and without effect: kAEPassSubDescs, kAEResolveNestedLists,
// kAEHandleSimpleRanges (ranges always go to the accessor) and
// kAEUseRelativeIterators (relative positions always go to the accessor).

// How deeply specifiers and the tests inside them may nest.
constexpr int kAEMaximumResolveDepth = 64;

// ---------------------------------------------------------------------------
// Callbacks.

// Answers in value a token for the object of desiredClass that the key form
// and key data select in the container. On an error value may stay 'null' or
// hold a token; the library disposes whatever it holds.
using OSLAccessorProcPtr = OSErr (*)(DescType desiredClass, const AEDesc* containerToken, DescType containerClass,
                                     DescType keyForm, const AEDesc* keyData, AEDesc* value, SRefCon accessorRefcon);
// Sets *result to whether obj1 oper obj2 holds ('=   ', '<   ', 'cont', ...).
using OSLCompareProcPtr = OSErr (*)(DescType oper, const AEDesc* obj1, const AEDesc* obj2, Boolean* result);
// Sets *result to the number of elements of desiredType in the container.
using OSLCountProcPtr = OSErr (*)(DescType desiredType, DescType containerClass, const AEDesc* container,
                                  long* result);
// Disposes of a token; errAEEventNotHandled leaves it to the library.
using OSLDisposeTokenProcPtr = OSErr (*)(AEDesc* unneededToken);
// Answers a new mark token for marking objects of the container.
using OSLGetMarkTokenProcPtr = OSErr (*)(const AEDesc* containerToken, DescType containerClass, AEDesc* result);
// Marks the object of token as the index-th object of the mark token.
using OSLMarkProcPtr = OSErr (*)(const AEDesc* token, const AEDesc* markToken, long index);
// Keeps only the marked objects from newStart to newStop.
using OSLAdjustMarksProcPtr = OSErr (*)(long newStart, long newStop, const AEDesc* markToken);
// Answers the address of a descriptor the library fills with the step that failed.
using OSLGetErrDescProcPtr = OSErr (*)(AEDesc** errDescPtr);

using OSLAccessorUPP = OSLAccessorProcPtr;
using OSLCompareUPP = OSLCompareProcPtr;
using OSLCountUPP = OSLCountProcPtr;
using OSLDisposeTokenUPP = OSLDisposeTokenProcPtr;
using OSLGetMarkTokenUPP = OSLGetMarkTokenProcPtr;
using OSLMarkUPP = OSLMarkProcPtr;
using OSLAdjustMarksUPP = OSLAdjustMarksProcPtr;
using OSLGetErrDescUPP = OSLGetErrDescProcPtr;

inline OSLAccessorUPP NewOSLAccessorUPP(OSLAccessorProcPtr proc) { return proc; }
inline OSLCompareUPP NewOSLCompareUPP(OSLCompareProcPtr proc) { return proc; }
inline OSLCountUPP NewOSLCountUPP(OSLCountProcPtr proc) { return proc; }
inline OSLDisposeTokenUPP NewOSLDisposeTokenUPP(OSLDisposeTokenProcPtr proc) { return proc; }
inline OSLGetMarkTokenUPP NewOSLGetMarkTokenUPP(OSLGetMarkTokenProcPtr proc) { return proc; }
inline OSLMarkUPP NewOSLMarkUPP(OSLMarkProcPtr proc) { return proc; }
inline OSLAdjustMarksUPP NewOSLAdjustMarksUPP(OSLAdjustMarksProcPtr proc) { return proc; }
inline OSLGetErrDescUPP NewOSLGetErrDescUPP(OSLGetErrDescProcPtr proc) { return proc; }
inline void DisposeOSLAccessorUPP(OSLAccessorUPP) {}
inline void DisposeOSLCompareUPP(OSLCompareUPP) {}
inline void DisposeOSLCountUPP(OSLCountUPP) {}
inline void DisposeOSLDisposeTokenUPP(OSLDisposeTokenUPP) {}
inline void DisposeOSLGetMarkTokenUPP(OSLGetMarkTokenUPP) {}
inline void DisposeOSLMarkUPP(OSLMarkUPP) {}
inline void DisposeOSLAdjustMarksUPP(OSLAdjustMarksUPP) {}
inline void DisposeOSLGetErrDescUPP(OSLGetErrDescUPP) {}

// ---------------------------------------------------------------------------
// The library.

// The library is always ready; answers noErr.
OSErr AEObjectInit();

// Installs the callbacks, replacing all seven; a null one means none.
OSErr AESetObjectCallbacks(OSLCompareUPP compareProc, OSLCountUPP countProc, OSLDisposeTokenUPP disposeTokenProc,
                           OSLGetMarkTokenUPP getMarkTokenProc, OSLMarkUPP markProc,
                           OSLAdjustMarksUPP adjustMarksProc, OSLGetErrDescUPP getErrDescProc);

// Installs (or replaces) the accessor for (desiredClass, containerType), either
// of which may be typeWildCard. A step is served by the entry for its exact
// pair, else ('****', containerType), else (desiredClass, '****'), else
// ('****', '****'). There is one table: isSysHandler is accepted and ignored.
// paramErr for a null accessor.
OSErr AEInstallObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP accessor,
                              SRefCon accessorRefcon, Boolean isSysHandler);
// The entry for exactly this pair; errAEAccessorNotFound when there is none.
// Either output may be null.
OSErr AEGetObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP* accessor,
                          SRefCon* accessorRefcon, Boolean isSysHandler);
// Removes the entry for exactly this pair when its accessor is the one given
// (null: whatever it holds); errAEAccessorNotFound otherwise.
OSErr AERemoveObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP accessor,
                             Boolean isSysHandler);

// Resolves the object specifier (a record of type 'obj ') into a token, with
// the callback flags above. theToken is 'null' on an error (except for an
// error token, see above).
OSErr AEResolve(const AEDesc* objectSpecifier, SInt16 callbackFlags, AEDesc* theToken);

// Disposes of a token. A 'list' (the answer of a whose test) has each of its
// items disposed as a token, then the list itself with AEDisposeDesc. Any
// other token goes to the dispose callback; when there is none or it answers
// errAEEventNotHandled, to AEDisposeDesc. A 'null' without data needs nothing.
// The answer is the callback's or AEDisposeDesc's.
OSErr AEDisposeToken(AEDesc* theToken);
