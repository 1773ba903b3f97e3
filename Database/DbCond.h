#pragma once
// Conditions and link paths of the database manager: SQL conditions from a column and a value
// in the users' short notation, paths between linked tables, field values of the current row
// as text (with display masks, or fetched from a linked table), and field references in report
// statement templates.

#include "Core/Text/Txt.h"
#include "Database/DbMgr.h"
#include "Database/DbPath.h"

class CDbField;
class CDbRecordSet;
class CDbTable;
class CDbTextRecordSet;

// A condition on field from the user's value, in the provider's dialect: "<name>  <op> <value>".
// Non-text columns take an operator prefix (">=", ">", "=", "<=", "<>", "<"; "=" without one);
// text columns compare by containment ("like", "NOT like " after a "<>" prefix) or, with exact
// 1, by "=". A leading "~" makes a range "lower~upper" ("between"). Double quotes, '#' and
// characters outside 32..126 are dropped; single quotes inside quoted values are doubled.
// The value of a date column must read as a date and that of any other non-text column as a
// number (TRUE / FALSE also for yes/no columns), so nothing but a literal reaches the statement.
// Result: the length of out; -1 no field, -2 not a number, -3 not a date (out holds why).
int BuildSQLCond(const CDbField* field, const char* value, CTxt& out, ProviderKind provider,
                 int exact);

// The path from table from to table target: 0 the same table, 1 a direct link (from refers to
// target), 2 over a third table that refers to both. -1 / -2 a table or the from-field is
// missing, -4 no path; err holds why.
int FindDbPath(CDbMgr* mgr, const char* from, const char* target, CDbPath& path, CTxt& err);

// The value of field name in the current row of rs as text, read with dateFormat (strftime
// codes; empty uses the setting FORMAT/DATE). Its length; -1 unknown field ("Field '%s' not
// found"), -2 the value cannot be read, -3 rs is not open ("No data for Field '%s'").
int GetRecordFieldValue(CDbRecordSet& rs, const char* name, CTxt& out, const char* dateFormat);

// The current record's field as text, with the display mask of the column of the record's
// table applied. Its length; -1 when the record has no such field (out holds the message),
// another negative code when the value cannot be read.
int GetFieldText(CDbMgr* mgr, CDbRecordSet& rec, const char* name, CTxt& out);
int GetFieldText(CDbMgr* mgr, CDbTextRecordSet& rec, const char* name, CTxt& out);

// A field of another table, reached from the current record through the first link of the
// path between the record's table and the first table that has a column of that name. Its
// length; negative on failure: -1 the record's table is unknown, -2 / -3 no table has the
// field, -4 no path, -5 the key cannot be read from the record, -6 the key is empty or gives no
// condition, -7 the linked rows cannot be opened, -8 their first row cannot be reached. out holds
// the message when there is one (otherwise it keeps what it held).
int GetLinkedFieldValue(CDbMgr* mgr, CDbRecordSet& rec, const char* name, CTxt& out);
int GetLinkedFieldValue(CDbMgr* mgr, CDbTextRecordSet& rec, const char* name, CTxt& out);

// The first table, in table order, with a column named like one of rec's field names (in field
// order); null when none.
CDbTable* FindTableOfTextRecordSet(const CDbMgr* mgr, const CDbTextRecordSet& rec);

// Rewrites value through mask: a backslash copies the mask's next character, any other mask
// character takes the value's next character while there are any. "###\-####" on 1234567
// gives 123-4567; value characters beyond the mask are dropped.
void ApplyDisplayMask(CTxt& value, const char* mask);

// The report field lookup. A '$' name: the report variables (the name, then the name without
// '$'), then the owner's GetReportValue, or without an owner "$sys_time", "$sys_date" and
// "$sys_usr_id". Other names: GetFieldText, else GetLinkedFieldValue, on rs or, without one,
// on the current row of the manager's text record set. Unless raw, each CR in the value becomes
// "<br>" and the CR. The value's length (0 for "$sys_usr_id"); -1 not found (out holds the
// message), -3 an empty text record set.
int RSGetReportFld(CDbMgr* mgr, CDbRecordSet* rs, const char* name, CTxt& out, int raw);

// Copies a statement template to out with "$name" and "%name%" replaced by the lookup's value
// ("$name": the value or the lookup's message; "%name%" unchanged when the lookup fails); a
// backslash copies the next character. A value is written so that it stays one literal: its
// double quotes are dropped (statements are adapted by turning them into single quotes), its
// single quotes doubled inside a quoted literal of the template, and outside one a value other
// than a plain token (letters, digits, _ . : / + -, no "--") becomes a quoted literal. 0.
int ExpandFieldRefs(CDbMgr* mgr, CDbRecordSet* rs, const char* tmpl, CTxt& out);
