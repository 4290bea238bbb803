#version 120
// One vertical blur pass of the glow: a nine-tap Gaussian read with five
// samples (the linear filter blends each pair of taps). blurscale is the tap
// distance in texture units (0 copies the picture); bluralpha scales the
// result, so repeated passes can strengthen or fade the glow.
uniform sampler2D tex;
uniform float blurscale;
uniform float bluralpha;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 tapStep = vec2(0.0, blurscale);
    vec3 sum = texture2D(tex, uv).rgb * 0.2270270;
    sum += (texture2D(tex, uv + tapStep * 1.3846154).rgb + texture2D(tex, uv - tapStep * 1.3846154).rgb) * 0.3162162;
    sum += (texture2D(tex, uv + tapStep * 3.2307692).rgb + texture2D(tex, uv - tapStep * 3.2307692).rgb) * 0.0702703;
    gl_FragColor = vec4(sum * bluralpha, 1.0);
}
