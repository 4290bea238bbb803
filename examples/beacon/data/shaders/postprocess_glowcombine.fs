#version 120
// Last step of the glow: the sharp picture (tex0) plus the blurred bright
// parts (tex1), darkened a little towards the corners.
uniform sampler2D tex0;
uniform sampler2D tex1;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 picture = texture2D(tex0, uv).rgb;
    vec3 glow = texture2D(tex1, uv).rgb;
    vec2 fromCentre = uv - 0.5;
    float vignette = 1.0 - dot(fromCentre, fromCentre) * 0.8;
    gl_FragColor = vec4((picture + glow * 1.15) * vignette, 1.0);
}
