#version 120
// Colour split: each channel of the picture is read from a slightly
// different place. The displacement comes from the noise tile, looked up at
// a per-channel offset (noise_r, noise_g, noise_b change every frame), so
// the picture wobbles and its channels drift apart; noisepower is the size
// of the displacement in screen widths.
uniform sampler2D tex0;
uniform sampler2D noisetex;
uniform vec2 noise_r;
uniform vec2 noise_g;
uniform vec2 noise_b;
uniform float noisepower;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    // Less than one noise tile across the screen: a slow warp, not grain.
    vec2 noiseUv = uv * 0.75;
    vec2 shiftR = texture2D(noisetex, noiseUv + noise_r).rg - 0.5;
    vec2 shiftG = texture2D(noisetex, noiseUv + noise_g).gb - 0.5;
    vec2 shiftB = texture2D(noisetex, noiseUv + noise_b).br - 0.5;
    float r = texture2D(tex0, uv + shiftR * noisepower).r;
    float g = texture2D(tex0, uv + shiftG * noisepower).g;
    float b = texture2D(tex0, uv + shiftB * noisepower).b;
    gl_FragColor = vec4(r, g, b, 1.0);
}
