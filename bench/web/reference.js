// The measurement's reference pages, each a black canvas of the window's size with a timer of
// the default period (the core's settings table's):
//   ?mode=naive  the same core as the web page, but the whole canvas put after every step;
//   ?mode=floor  a timer that draws nothing, what any page with a timer costs;
//   ?mode=least  one 32 x 32 square put per tick, what the browser's own frame costs once any
//                pixel changes, whatever the page draws.
const canvas = document.querySelector("canvas");
canvas.width = innerWidth;
canvas.height = innerHeight;
const context = canvas.getContext("2d", { alpha: false });
context.fillRect(0, 0, canvas.width, canvas.height);

const { instance } = await WebAssembly.instantiate(
  await (await fetch(new URL("mirukiwa.wasm", import.meta.url))).arrayBuffer(),
);
const core = instance.exports;
core._initialize();
const [count, , , , speed] = new Int32Array(core.memory.buffer, core.Settings(), 8);
const dayTime = () => Date.now() % 86400000;

const ticks = {
  naive() {
    const pixels = core.StartFlock(canvas.width, canvas.height, 1, count, dayTime());
    const size = canvas.width * canvas.height * 4;
    const image = new ImageData(
      new Uint8ClampedArray(core.memory.buffer, pixels, size),
      canvas.width,
      canvas.height,
    );
    return () => {
      core.StepFrame(dayTime());
      context.putImageData(image, 0, 0);
    };
  },
  floor: () => () => {},
  least() {
    const square = new ImageData(32, 32);
    let frame = 0;
    return () => {
      square.data.fill(++frame & 1 ? 255 : 0);
      context.putImageData(square, (frame * 7) % (canvas.width - 32), 100);
    };
  },
};
setInterval(ticks[new URLSearchParams(location.search).get("mode")](), speed);
