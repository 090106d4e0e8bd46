#pragma once
// Tag case: tag names, attribute names and plain unquoted attribute values
// of every tag made lower or upper case in place. Quoted values never
// change; neither do the values of the attributes that name things (href,
// class, id, ...; AttributeValueKeepsCase), the type of a list, and values
// with characters other than letters, digits and "-.:_". Text outside tags
// is untouched. One pass; the text keeps its length.

#include "markup/SGMLParser.h"

class ChangeCaseParser : public SGMLParser {
public:
    ChangeCaseParser(UniChar* text, SInt32 length, bool lowercase);

protected:
    short ProcessTag(SGMLToken& token) override;

private:
    void ChangeCase(SInt32 start, SInt32 end);

    UniChar* fWritable;
    bool fLowercase;
};

// Changes the text in place; the scan's result (0).
SInt16 ChangeTagCase(UniChar* text, SInt32 length, bool lowercase);
bool AttributeValueKeepsCase(const UniChar* tagName, SInt32 tagLength, const UniChar* attribute, SInt32 attributeLength,
                             const UniChar* value, SInt32 valueLength);
bool IsInlineElementName(const char* name);
bool IsHeadingOrTitleName(const char* name);
