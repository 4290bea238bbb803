#version 120
// Film grain: adds the noise tile, mostly as grey grain with a little
// colour, shifted by noiseoffset every frame. power 0.003 is a faint grain,
// 0.02 a storm of static.
uniform sampler2D tex0;
uniform sampler2D noisetex;
uniform float power;
uniform vec2 noiseoffset;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 colour = texture2D(tex0, uv).rgb;
    // The tile is squeezed many times over the screen, so neighbouring pixels
    // land on unrelated texels. Subtracting the average of four samples a few
    // texels away removes the tile's large blots, whose repeats would show
    // as a lattice: what is left is fine grain.
    vec2 at = uv * vec2(37.0, 29.0) + noiseoffset;
    const float apart = 6.0 / 256.0;
    vec3 centre = texture2D(noisetex, at).rgb;
    vec3 around = (texture2D(noisetex, at + vec2(apart, 0.0)).rgb + texture2D(noisetex, at - vec2(apart, 0.0)).rgb +
                   texture2D(noisetex, at + vec2(0.0, apart)).rgb + texture2D(noisetex, at - vec2(0.0, apart)).rgb) *
                  0.25;
    vec3 noise = (centre - around) * 2.5;
    float grey = (noise.r + noise.g + noise.b) * (1.0 / 3.0);
    vec3 grain = mix(vec3(grey), noise, 0.35);
    gl_FragColor = vec4(colour + grain * (power * 16.0), 1.0);
}
