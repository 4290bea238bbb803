#version 120
// The beacon: a bright core and a ring of rays around it on black.
//
//   aspect      window width over height, so the ring stays round
//   turn        the ring's angle in radians
//   rays        how many rays the ring has
//   radius      the ring's radius in screen heights (from the centre)
//   width       the ring's width in screen heights
//   light       brightness: 0 is black, 1 the resting light, more on a flare
//   warmth      0 cold light, 1 warm light
//   coldcolor, warmcolor
//               the two lights
uniform float aspect;
uniform float turn;
uniform float rays;
uniform float radius;
uniform float width;
uniform float light;
uniform float warmth;
uniform vec3 coldcolor;
uniform vec3 warmcolor;

void main()
{
    // Screen heights from the centre; the quad spans -1..1 both ways.
    vec2 p = gl_TexCoord[0].st * vec2(aspect * 0.5, 0.5);
    float r = length(p);
    float angle = atan(p.y, p.x) + turn;

    // The core: a soft disc that falls off with the distance.
    float core = exp(-r * r / (0.25 * radius * radius));
    // The ring, cut into rays by the angle.
    float ring = exp(-pow((r - radius) / width, 2.0));
    float ray = pow(0.5 + 0.5 * cos(angle * rays), 3.0);
    // A faint halo between the core and the ring.
    float halo = 0.15 * exp(-r / radius);

    vec3 colour = mix(coldcolor, warmcolor, clamp(warmth, 0.0, 1.0));
    float shape = core + ring * (0.25 + 0.75 * ray) + halo;
    gl_FragColor = vec4(colour * shape * light, 1.0);
}
