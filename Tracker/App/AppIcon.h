#pragma once
// The KRNMgr icon: three task bands behind a clock face. The installed icon theme's "krnmgr"
// when there is one, else the same picture drawn here (krnmgr.svg), so a build tree shows the
// program's own icon too.

#include <QIcon>

QIcon KRNMgrIcon();
