#version 120
// Bright pass of the glow: raising the colour to a power keeps the bright
// parts and sinks the dim ones (expfactor is above zero; the caller skips
// this pass otherwise).
uniform sampler2D tex0;
uniform float expfactor;

void main()
{
    vec3 colour = texture2D(tex0, gl_TexCoord[0].st).rgb;
    gl_FragColor = vec4(pow(colour, vec3(expfactor)), 1.0);
}
