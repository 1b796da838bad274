#pragma once
// The display's side of the services the core calls (model/services.h): installing the real
// projection, lattice step, redraw and centring in place of the neutral hooks, and the reset of
// every display state to its start-up values.

namespace kx::display {

void InstallDisplayServices();
// Start-up values of every display record (tests call it in their fixtures).
void ResetDisplay();

}  // namespace kx::display
