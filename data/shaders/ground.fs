#version 120
// The ground: the grid tile, lit warmly around the site at the world's
// centre, fading into the violet haze of the horizon between fogstart and
// fogend (distances from the camera).
uniform sampler2D groundtexture;
uniform vec3 cameraposition;
uniform float fogstart;
uniform float fogend;
varying vec3 worldPosition;

// The colour of the horizon band's foot, so the ground melts into it
// (groundfog.fs draws the squares beyond fogend in it: keep the two equal).
const vec3 fogColour = vec3(0.17, 0.09, 0.31);
const vec3 siteLight = vec3(1.0, 0.62, 0.32);

void main()
{
    vec3 tile = texture2D(groundtexture, gl_TexCoord[0].st).rgb;
    float distanceToCamera = distance(worldPosition, cameraposition);
    float fog = smoothstep(fogstart, fogend, distanceToCamera);
    float fromSite = length(worldPosition.xz);
    float warmth = exp(-fromSite * fromSite / 900.0) * 0.8 + exp(-fromSite / 90.0) * 0.3;
    vec3 lit = tile * gl_Color.rgb * (0.9 + warmth * 1.6) + siteLight * (warmth * 0.22);
    gl_FragColor = vec4(mix(lit, fogColour, fog), 1.0);
}
