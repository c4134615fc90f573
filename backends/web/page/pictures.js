// The program's pictures, decoded for it by the page. The browser decodes them where its decoder
// gives libjpeg-turbo's pixels (the accurate integer inverse DCT's, which the desktop programs
// show): the page checks that once, at its start, on a small picture made the same way
// (ZV_PROBE: progressive, 4:4:4, no colour profile) against the pixels libjpeg-turbo decoded
// from it when the page was built. Where the two differ, the page's own libjpeg-turbo decodes
// them (zvDecoderModule: a module of its own, asked for only then). The site fetches the
// pictures (ZV_PICTURES says which and where the module holds each one's place, zeroed); the one
// page's module carries them. The program asks for the one it shows first, which is fetched and
// decoded while it goes on building its window; the others are fetched once that board is on the
// screen, and decoded when the program asks for them.

const awaited = new Map(ZV_PICTURES.map((p) => [p.at, {...p, bytes: null}]));  // those fetched
const asked = new Map();  // at -> {state: 'coming', 'here' or 'failed', width, height, rgba}
let memory = null;  // the module's memory as bytes, as it is at the call (it may grow)
const restAfter = 500;  // ms after the first board
let restAsked = false;

// The bytes of base64 text.
function base64Bytes(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

// FNV-1a (32 bits) of the bytes, as 8 hexadecimal digits: make_probe.py's digest of the reference.
function digest(bytes) {
  let h = 0x811c9dc5;
  for (const b of bytes) h = Math.imul(h ^ b, 0x01000193);
  return (h >>> 0).toString(16).padStart(8, '0');
}

// The browser's decoding of `jpeg` (bytes) as a canvas reads it back, without colour management:
// {width, height, rgba}, R, G, B, A bytes a pixel.
async function browserDecoded(jpeg) {
  const image = await createImageBitmap(new Blob([jpeg], {type: 'image/jpeg'}),
    {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const ctx = canvas.getContext('2d', {willReadFrequently: true});
  ctx.drawImage(image, 0, 0);
  image.close();
  return {width: canvas.width, height: canvas.height, rgba: ctx.getImageData(0, 0, canvas.width, canvas.height).data};
}

// Whether the browser's decoder gives the reference's pixels (a promise), checked once, at once.
const browserExact = Promise.resolve()
  .then(() => browserDecoded(base64Bytes(ZV_PROBE.jpeg)))
  .then((d) => d.width === ZV_PROBE.width && d.height === ZV_PROBE.height && digest(d.rgba) === ZV_PROBE.rgba,
    () => false);

// The page's own libjpeg-turbo (decoder.c): its exports once instantiated, made again after a
// failure (which leaves what that decoding allocated in its memory).
let ownDecoder = null;
class DecoderFailure extends Error {}
function ownDecoded(jpeg) {
  if (!ownDecoder) {
    const imports = {env: {
      failed: (code) => { throw new DecoderFailure('damaged JPEG data (libjpeg-turbo message ' + code + ')'); },
      emscripten_notify_memory_growth: () => {},
    }};
    ownDecoder = WebAssembly.instantiateStreaming(zvDecoderModule(), imports).then(({instance}) => {
      instance.exports._initialize();
      return instance.exports;
    });
  }
  return ownDecoder.then((d) => {
    const at = d.allocate(jpeg.length), size = d.allocate(8);
    new Uint8Array(d.memory.buffer).set(jpeg, at);
    try {
      const pixels = d.decode(at, jpeg.length, size);
      const [width, height] = new Int32Array(d.memory.buffer, size, 2);
      const rgba = new Uint8ClampedArray(d.memory.buffer.slice(pixels, pixels + width * height * 4));
      d.release(pixels);
      return {width, height, rgba};
    } catch (error) {
      ownDecoder = null;
      throw error;
    } finally {
      d.release(at);
      d.release(size);
    }
  });
}

// `jpeg` decoded with the reference's pixels (a promise of {width, height, rgba}): the browser
// begins at once, and its result is taken where the check has found it exact; what it refuses
// the page's own decoder has a try at (and refuses too, where the data is damaged).
function decoded(jpeg) {
  const byBrowser = browserDecoded(jpeg);
  byBrowser.catch(() => {});  // a failure counts only where its pixels would
  return browserExact.then((exact) => (exact ? byBrowser.catch(() => ownDecoded(jpeg)) : ownDecoded(jpeg)));
}

// The bytes of a picture the site fetches (a promise, asked for once), or an error that names it.
function fetchPicture(picture, priority) {
  if (!picture.bytes) {
    picture.bytes = fetch(picture.file, {priority})
      .then((response) => {
        if (!response.ok) throw new Error(picture.file + ': ' + response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      })
      .then((bytes) => {
        if (bytes.byteLength !== picture.size) throw new Error(picture.file + ' is not the picture this page was made with');
        return new Uint8Array(bytes);
      });
  }
  return picture.bytes;
}
function fetchTheRest() {
  for (const picture of awaited.values()) fetchPicture(picture, 'low').catch((error) => failed(String(error)));
}

// Whether the picture whose `size` bytes the program carries at `at` is decoded; asked the first
// time, the page begins (it fetches the site's, takes the one page's from the module's memory,
// `bytes()`) and has every canvas painted again when it is done.
function pictureArrived(at, size, bytes) {
  memory = bytes;
  const fetched = awaited.get(at);
  if (fetched && fetched.size !== size) throw new Error('the program asks for a picture this page does not know');
  let picture = asked.get(at);
  if (!picture) {
    picture = {state: 'coming'};
    asked.set(at, picture);
    const jpeg = fetched ? fetchPicture(fetched, 'high') : Promise.resolve(memory().slice(at, at + size));
    // Damaged data: the program says so, as it does on the desktop.
    jpeg.then((data) => decoded(data).then((d) => Object.assign(picture, d, {state: 'here'}), () => {
      picture.state = 'failed';
    })).then(() => {
      repaintCanvases();
      // The rest once the board with this one is painted and a moment has passed (not competing
      // with anything the first board still fetches or paints).
      if (!restAsked && awaited.size) requestAnimationFrame(() => setTimeout(fetchTheRest, restAfter));
      restAsked = true;
    }, (error) => failed(String(error)));
  }
  return picture.state !== 'coming';
}

// The decoded picture's [width, height], [0, 0] where it could not be decoded.
function pictureSize(at) {
  const picture = asked.get(at);
  return picture && picture.state === 'here' ? [picture.width, picture.height] : [0, 0];
}
// Its R, G, B, A bytes, which the program keeps from now on (asked again, the page decodes again).
function takePicture(at) {
  const picture = asked.get(at);
  asked.delete(at);
  return picture.rgba;
}
