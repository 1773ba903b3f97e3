#pragma once
// The FolioViewer program: start-up (program name and title, command line, home folder),
// the print-to-PDF mode for scripts, and the window mode with its UI host and printers.

// The program's main; returns the exit code (0; 1 printing failed; 2 a wrong command line).
int RunFolioViewer(int argc, char** argv);
