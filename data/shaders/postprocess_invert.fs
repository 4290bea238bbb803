#version 120
// Blends the picture towards its negative: blendfactor 0 leaves it as it is,
// 1 inverts it completely.
uniform sampler2D tex0;
uniform float blendfactor;

void main()
{
    vec3 colour = texture2D(tex0, gl_TexCoord[0].st).rgb;
    gl_FragColor = vec4(mix(colour, vec3(1.0) - colour, blendfactor), 1.0);
}
