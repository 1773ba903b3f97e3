#pragma once
// The command-line verbs that move intervals in and out of a document without a window:
//   KRNMgr --export FORMAT --range RANGE [--output FILE] [--document DOC]
//   KRNMgr --import FORMAT FILE [--document DOC] [--dry-run] [--replace]
// Exit 0 on success, 2 with a message on bad input, 1 when the work itself failed.

// Whether the command line asks for one of these verbs.
bool IsExportImportCommand(int argc, char** argv);
// Runs it; the exit code.
int RunExportImportCommand(int argc, char** argv);
