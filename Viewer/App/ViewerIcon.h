#pragma once
// The FolioViewer icon: a page of report lines under a magnifying glass. The installed icon
// theme's "folioviewer" when there is one, else the same picture drawn here, so a build tree
// and an installation show the program's own icon.

#include <QIcon>

QIcon ViewerIcon();
