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
    // About one noise texel per screen pixel on a 1024 x 768 window.
    vec3 noise = texture2D(noisetex, uv * vec2(4.0, 3.0) + noiseoffset).rgb - 0.5;
    float grey = (noise.r + noise.g + noise.b) * (1.0 / 3.0);
    vec3 grain = mix(vec3(grey), noise, 0.35);
    gl_FragColor = vec4(colour + grain * (power * 16.0), 1.0);
}
