#version 120
// The ground grid: its vertices are given in world coordinates (only the
// camera is on the model-view matrix), so the fragment stage gets the world
// position for the fog and the site's light.
varying vec3 worldPosition;

void main()
{
    worldPosition = gl_Vertex.xyz;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
