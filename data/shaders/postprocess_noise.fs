#version 120
// Film grain: adds the grain of the noise tile, mostly grey with a little
// colour, shifted by noiseoffset every frame. power 0.003 is a faint grain,
// 0.02 a storm of static.
//
// noisetex holds the grain itself, made once from the noise picture: the
// picture less the average of four texels 6/256 of it away (which removes
// the tile's large blots; their repeats would show as a lattice as the tile
// is squeezed many times over the screen), mixed towards its grey. Its
// values reach below 0 and above 1, so it is a float texture.
uniform sampler2D tex0;
uniform sampler2D noisetex;
uniform float power;
uniform vec2 noiseoffset;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 colour = texture2D(tex0, uv).rgb;
    vec3 grain = texture2D(noisetex, uv * vec2(37.0, 29.0) + noiseoffset).rgb;
    gl_FragColor = vec4(colour + grain * (power * 16.0), 1.0);
}
