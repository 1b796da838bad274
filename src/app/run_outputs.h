#pragma once
// What a run hands over besides the cut workpiece: the interference logs, the optimised NC and
// the cutting data, the tool requirement lists. One installer puts them into the run's seams.

namespace kx {

void InstallRunOutputServices();
// Closes whatever a run output still holds open and puts its state back to the start-up values.
void ResetRunOutputs();

}  // namespace kx
