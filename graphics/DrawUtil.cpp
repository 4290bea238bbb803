/*
 * Holds the base line width and point size, both starting at 1, as file-wide values that the
 * getters read back.
 */
#include "graphics/DrawUtil.h"

namespace {
float g_lineWidth = 1.0f;
float g_pointSize = 1.0f;
}  // namespace

void setBaseLineWidth(float width) { g_lineWidth = width; }
void setBasePointSize(float size) { g_pointSize = size; }
float baseLineWidth() { return g_lineWidth; }
float basePointSize() { return g_pointSize; }
