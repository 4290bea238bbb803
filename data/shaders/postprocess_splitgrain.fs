#version 120
// Colour split and film grain in one pass: each channel of the picture is
// read from a slightly different place (the displacement comes from the
// noise tile at a per-channel offset, noisepower screen widths at most),
// then the grain is added, power * 16 times the grain tile shifted by
// noiseoffset. The same picture as the colour split followed by the noise
// pass, without writing and reading a whole target in between.
//
// noisetex is the noise picture itself (the warp); graintex is the grain
// made from a noise picture (a float texture whose values reach below 0
// and above 1, see postprocess_noise.fs).
uniform sampler2D tex0;
uniform sampler2D noisetex;
uniform sampler2D graintex;
uniform vec2 noise_r;
uniform vec2 noise_g;
uniform vec2 noise_b;
uniform float noisepower;
uniform float power;
uniform vec2 noiseoffset;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 noiseUv = uv * 0.75;
    vec2 shiftR = texture2D(noisetex, noiseUv + noise_r).rg - 0.5;
    vec2 shiftG = texture2D(noisetex, noiseUv + noise_g).gb - 0.5;
    vec2 shiftB = texture2D(noisetex, noiseUv + noise_b).br - 0.5;
    float r = texture2D(tex0, uv + shiftR * noisepower).r;
    float g = texture2D(tex0, uv + shiftG * noisepower).g;
    float b = texture2D(tex0, uv + shiftB * noisepower).b;
    vec3 grain = texture2D(graintex, uv * vec2(37.0, 29.0) + noiseoffset).rgb;
    gl_FragColor = vec4(vec3(r, g, b) + grain * (power * 16.0), 1.0);
}
