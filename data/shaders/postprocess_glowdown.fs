#version 120
// First step of the glow: the picture shrunk to an eighth of its side in
// one pass, each pixel the mean of the 8 x 8 block of texels under it,
// then raised to expfactor (the bright pass) when expfactor is above 0.
// Each of the 16 linear taps sits on the corner where four texels meet and
// so reads their mean: the same as halving three times, without the two
// targets in between. texel is the size of one source texel.
uniform sampler2D tex0;
uniform vec2 texel;
uniform float expfactor;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 sum = vec3(0.0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            vec2 offset = vec2(float(x) * 2.0 - 3.0, float(y) * 2.0 - 3.0);
            sum += texture2D(tex0, uv + offset * texel).rgb;
        }
    }
    vec3 colour = sum * 0.0625;
    if (expfactor > 0.0) colour = pow(colour, vec3(expfactor));
    gl_FragColor = vec4(colour, 1.0);
}
