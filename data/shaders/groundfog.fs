#version 120
// Where the ground's fog is whole (every point at least fogend from the
// camera) the "ground" shader mixes all the way to its fog colour, so its
// pixels are that colour whatever the tile and the light: this gives them
// without reading the texture. Keep the colour equal to ground.fs's.
const vec3 fogColour = vec3(0.17, 0.09, 0.31);

void main()
{
    gl_FragColor = vec4(fogColour, 1.0);
}
