#version 120
// The ground squares that lie wholly beyond fogend: the same positions as
// the "ground" shader gives them.

void main()
{
    gl_Position = ftransform();
}
