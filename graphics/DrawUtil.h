#pragma once
// Shared immediate-mode drawing helpers.

void setBaseLineWidth(float width);
void setBasePointSize(float size);
float baseLineWidth();
float basePointSize();
