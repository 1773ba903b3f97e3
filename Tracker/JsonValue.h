#pragma once
// A small JSON reader for imported files: objects, arrays, strings (with \u escapes and
// surrogate pairs, written out as UTF-8), numbers, true, false and null.

#include <map>
#include <string>
#include <vector>

class CJsonValue {
  public:
    enum EKind { Null, Bool, Number, String, Array, Object };

    EKind kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<CJsonValue> items;              // Array
    std::map<std::string, CJsonValue> members;  // Object

    // The member of an object, or a null value.
    const CJsonValue& operator[](const std::string& name) const;
    bool IsString() const { return kind == String; }

    // Parses the whole text; false with the byte offset and reason in error.
    static bool Parse(const std::string& textIn, CJsonValue& out, std::string& error);
};
