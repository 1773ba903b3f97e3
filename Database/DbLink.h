#pragma once
// CDbLink: a relation between two tables. The from side is the referencing (foreign) table,
// the to side the referenced one; the from-field's LinkTarget is the to-field.

#include "Core/Text/Txt.h"

class CDbField;
class CDbTable;

class CDbLink {
  public:
    CDbField* FromField = nullptr;
    CDbField* ToField = nullptr;
    CDbTable* FromTable = nullptr;
    CDbTable* ToTable = nullptr;
    CTxt Name;
};
