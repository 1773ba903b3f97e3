#pragma once
// Starting programs: an editor on a file, a command line, the file's associated program,
// the web browser. Programs are always started from an argument vector (posix_spawn), never
// through a shell, so no character of a file name or title can change what runs.
//
// Children that are not waited for are reaped by a detached thread blocked in waitpid on
// that one child: no zombies pile up, and the process-wide SIGCHLD disposition (which other
// code, such as a toolkit's process class, relies on) is left alone.

#include <string>
#include <vector>

// Starts cmd. Leading prefix characters, each at most once and in any order:
//   '^'  the rest is a file to open in the editor (setting SYS/EDITOR; its default is $VISUAL,
//        else $EDITOR, else "xdg-open", written back when missing). The editor setting may hold
//        several words; the file is appended as one argument.
//   '<'  wait until the program ends; the result is its exit code (128 + the signal number
//        when a signal ended it).
//   '#', '~', '@'  full-screen, hidden and not-full-screen windows: a spawned Linux program has
//        no such start mode, so they are accepted and ignored.
//   '!'  the rest is a command line: words separated by blanks, double quotes group (and are
//        removed), nothing else is interpreted; the first word is looked up in PATH.
// Without '^' or '!' the rest is a file, opened with its associated program (xdg-open); a
// missing file shows the launch error and gives -1.
// A file name beginning with '-' or '+' is passed as "./name", so no program reads it as an
// option or a command.
// Failure to start: "File Launch Error (%d) in:\r\n%s\r\n%s" (error, command, system message)
// in an error box when showErrors is 1, and -(errno). Result 1 when started without waiting.
int LaunchCmd(const char* cmd, int showErrors);

// Starts argv (argv[0] looked up in PATH). wait: the exit code as LaunchCmd's '<'; otherwise
// 1. On failure the launch error as LaunchCmd, -(errno).
int LaunchArgs(const std::vector<std::string>& argv, int wait, int showErrors);

// Whether the desktop names a program to open files of mimeType ("text/csv"): 1 yes, 0 none
// (xdg-mime answers with no entry), -1 when that cannot be asked (no xdg-mime).
int HasFileOpener(const char* mimeType);

// Opens target in the web browser: the setting INTERNET/Browser (when its first word names no
// program: the first entry of $BROWSER without its "%s"-style placeholders, else "xdg-open";
// written back). The browser words and target as one argument form the command, logged as
// "HELP: Cmd=%s<" (category "Test"). With wait = 1 waits for the browser process.
// 0; -1 after "Cannot start '%s' (%d)\r\n" in a box titled "View Error".
int LaunchBrowser(const char* target, int wait);

// Splits a command line into words: blanks (space, tab) separate, double quotes group and are
// removed ("" is an empty word), every other character is taken as it stands.
std::vector<std::string> SplitCommandLine(const char* line);
