#pragma once
// The main window's side of the run: installs the window's menus, title, progress bar, log,
// alarms and boxes, drawing context and mouse drag into the run's observer.

namespace kx {

void InstallRunObserver();

}  // namespace kx
