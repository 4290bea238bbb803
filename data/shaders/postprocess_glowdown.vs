#version 120
// Full-screen pass: hands the quad's texture coordinates on to the fragment stage.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
