#pragma once
// Pieces of the sample-data generator (CTrackerModel::CreateSampleData and its thread).

class CTrackerModel;

// The position of the leaf drawn with the random value r (0 <= r < 1) among n leaves:
// r * (n - 1) + 0.5, truncated. The first and the last leaf come up half as often as the others.
int SampleLeafPosition(double r, int n);

// The length in seconds of a generated interval for the random value r (0 <= r < 1):
// r * 5400, at least 120.
int SampleDuration(double r);

// Records the interval running on the model's active item, which then is no longer tracked,
// so that the generator can take the active item over without losing it.
void FinishTrackingForSample(CTrackerModel& model);
