#version 120
// Verse text: the glyph page holds each letter with a faint halo around it
// (low alpha). Letters come out warm white, the halo violet, and the whole
// line fades with alpha.
uniform sampler2D tex0;
uniform float alpha;

void main()
{
    vec4 glyph = texture2D(tex0, gl_TexCoord[0].st);
    float letter = smoothstep(0.3, 0.85, glyph.a);
    vec3 colour = mix(vec3(0.58, 0.5, 1.0), vec3(1.0, 0.96, 0.9), letter);
    gl_FragColor = vec4(colour * glyph.rgb * gl_Color.rgb, glyph.a * alpha);
}
