#version 120
// The beacon is drawn as one quad over the screen: the fragment stage gets
// the quad's corner coordinates, (-1, -1) at the bottom left to (1, 1) at
// the top right.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
