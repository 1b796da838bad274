#pragma once
// The entries a plug-in library exports, by kind, with C linkage: a library declares its
// functions through these types and the loader looks them up by these names (or the same names
// with a leading underscore). Every pointer addresses a buffer of the program; a text buffer's
// size is the array bound shown, terminator included.

extern "C" {

// ---- readers of NC programs that are not G-code text ----
typedef void KxReadSuffixFn(char list[10]);
typedef void KxReadPathColorFn(int* count, unsigned colours[10]);
typedef void KxReadInitFn(int* ok);
typedef void KxReadKindFn(int* english, char name[50]);
typedef void KxReadTotalBlockFn(const char* ncPath, int* total);
typedef void KxReadOpenFn(const char* ncPath);
typedef void KxReadStartPointFn(double start[3]);
typedef void KxReadPathFn(int* lineNo, int* code, double point[3], double target[3], double centre[3], int* plane,
                          double* feed, unsigned char* moveData, int* colour, int* more);
typedef void KxVoidFn();
// The tool lists of readers and NC-comment libraries: kind code, diameter, pair A (corner radius,
// second radius), e, f, base angle, pair B (side angle, top diameter), pair C (tip width, extra
// value), cutting length, name, shift, pen. A tool length: form, length, neck start, neck rise
// and (shank diameter, taper angle, neck angle). A holder: present, form, count, 11 diameters,
// 10 lengths, 10 stage flags.
typedef void KxToolFn(int* kind, float* diameter, float pairA[2], float* e, float* f, float* baseAngle, float pairB[2],
                      float pairC[2], float* cuttingLength, char name[256], float* shift, int* pen);
typedef void KxToolLengthFn(int* form, float* length, float* neckStart, float* neckRise, float extra[3]);
typedef void KxArborFn(int* present, int* form, int* count, float diameters[11], float lengths[10],
                       int stageFlags[10]);

// ---- tool data from the comments of G-code programs (the line, or the program's path for the
// entries ending in F, comes first; the answer last: 0 none, above 0 taken, 2 do not ask again) ----
typedef void KxNcComToolFn(const char* lineOrPath, int* kind, float* diameter, float pairA[2], float* e, float* f,
                           float* baseAngle, float pairB[2], float pairC[2], float* cuttingLength, char name[256],
                           float* shift, int* pen, int* answer);
typedef void KxNcComToolLengthFn(const char* lineOrPath, int* form, float* length, float* neckStart, float* neckRise,
                                 float extra[3], int* answer);
typedef void KxNcComArborFn(const char* lineOrPath, int* present, int* form, int* count, float diameters[11],
                            float lengths[10], int stageFlags[10], int* answer);

// ---- simulators that cut the work themselves ----
typedef void KxMenuItemFn(int* english, char text[50]);
typedef void KxOkFn(int* ok);
typedef void KxSimPathTypeFn(int* arcs, int* arcsOffPlane, int* helix);
typedef void KxGridFn(double maximum[3], double minimum[3], double* pitch, int* nx, int* ny, float* heights,
                      unsigned char* attributes, int* lines, int* ok);
// The current tool handed to the simulator: the tool list without the name.
typedef void KxSimToolFn(int* kind, float* diameter, float pairA[2], float* e, float* f, float* baseAngle,
                         float pairB[2], float pairC[2], float* cuttingLength, float* shift, int* pen);
typedef void KxSimCutWorkFn(int* line, int* motion, double start[3], double end[3], double centre[3], int* plane,
                            double* feed, unsigned char* moveData, int* ok);

// ---- work-model loaders, savers and modifiers ----
typedef void KxSuffixFn(char list[10]);
typedef void KxKindFn(int* english, char name[50]);
typedef void KxLoadStartPointFn(int* mode, double start[3]);
typedef void KxLoadGetWorkSizeFn(const char* path, double maximum[3], double minimum[3], double* pitch);
typedef void KxLoadLoadWorkFn(const char* path, double* pitch, int* nx, int* ny, float* heights,
                              unsigned char* attributes, int* lines);
typedef void KxBasicModelFn(float* basicModel);
typedef void KxSaveLevelFn(int* level);
typedef void KxSaveWorkFn(const char* path, double maximum[3], double minimum[3], double* pitch, int* nx, int* ny,
                          float* heights, unsigned char* attributes, int* lines);

// ---- the editor link ----
typedef void KxEditorTextFn(char text[256]);
typedef void KxEditorFindWindowFn(const char* ncPath, int* linked);
typedef void KxEditorIntFn(int* value);
typedef void KxEditorExitFn(int command);

// ---- the controller link ----
typedef void KxSyncGetNameFn(char* machineName, int* supported);
typedef void KxSyncOffsetsFn(float* radius, float* radiusWear, float* length, float* lengthWear,
                             float* workOffsets, int* changed);
}
