#pragma once
// Tool data that plug-ins supply for an NC program: the NC-comment plug-in's answers about the
// program's comments, the reader plug-in's tool when it opens its program, and the conversions
// between the plug-ins' value lists and the tool records. Plug-in data go into tool 0 of the
// tables, which then becomes the current tool.

#include <array>

#include "definitions/current_tool.h"
#include "definitions/tool_tables.h"

namespace kx {

// g_pluginToolActive and g_pluginToolFromFile live with the current tool.
extern int g_keepPluginTool0;  // the per-file query delivered a tool: a reset keeps tool 0
// Last answers of the NC-comment plug-in for tool, length and holder (2: do not ask again).
extern int g_ncComResults[3];

constexpr std::size_t kPluginToolNameSize = 256;

// A plug-in's tool list: the kind code (encoded), the record's direct fields and the three
// converted pairs: A (corner radius, second radius), B (side angle, top diameter), C (tip width,
// extra value; for kind 7 the two extra values).
struct PluginToolValues {
    int kind = 0;
    float diameter = 0.0f;
    float pairA[2] = {0.0f, 0.0f};
    float valueE = 0.0f;
    float valueF = 0.0f;
    float baseAngle = 0.0f;
    float pairB[2] = {0.0f, 0.0f};
    float pairC[2] = {0.0f, 0.0f};
    float cuttingLength = 0.0f;
    std::array<char, kPluginToolNameSize> name{};
    float shift = 0.0f;
    int pen = 0;
};

// A plug-in's tool length: the form, length, neck start and rise, and extra = shank diameter,
// then for LENGTH3 the taper angle and the neck angle.
struct PluginLengthValues {
    int form = LENGTH_NONE;
    float length = 0.0f;
    float neckStart = 0.0f;
    float neckRise = 0.0f;
    float extra[3] = {0.0f, 0.0f, 0.0f};
};

// Tool 0 as the NC-comment plug-in's answers are staged before they are taken.
struct PluginToolStaging {
    ToolRecord record;
    ToolLengthRecord length;
    ArborRecord holder;
    float shift = 0.0f;
    int pen = 0;
};
extern PluginToolStaging g_pluginToolStaging;

// Plug-in list into a record: the direct fields, the name (none when empty), and the decoded
// kind and pairs. Codes 1000 and 1100 are kind-0 tools (1100 with its top diameter, both keep the
// record's tip diameter); above 100 the kind with a top diameter; kind 7 is a cutter given by its
// corner radius, resolved into flat, ball or bull nose.
void PluginValuesToToolRecord(ToolRecord& record, const PluginToolValues& values);
// A record into a plug-in list (for a simulator): the direct fields and the encoded kind and pairs.
void ToolRecordToPluginValues(const ToolRecord& record, PluginToolValues& values);
void PluginValuesToLengthRecord(ToolLengthRecord& record, const PluginLengthValues& values);
void LengthRecordToPluginValues(const ToolLengthRecord& record, PluginLengthValues& values);
// Derives the dimensions that follow from a tool's kind and given values.
void CompleteToolGeometry(ToolRecord& record);

// Asks the NC-comment plug-in about the comments of g_ncLine. Nothing happens without the
// plug-in's tool entry or while the queries are switched off.
void QueryNcComToolsForLine();
// The same for the whole program at g_ncPath, when a program is opened; a tool it delivers stays
// tool 0 across the interpreter's resets.
void QueryNcComToolsForFile();
// Opens the program in the active reader plug-in and takes its tool and its start point.
void OpenReadPluginProgram();

}  // namespace kx
