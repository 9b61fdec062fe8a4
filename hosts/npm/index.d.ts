// The types of the tesseragrapher module.

/** A view of the picture, as `tesseragrapher convert` takes it. */
export interface View {
  /** Picture pixels a cell side, 1 to 4; 4 (the default) is the whole picture. */
  zoom?: 1 | 2 | 3 | 4;
  /** The 80 x 50 layout (the default) or the 80 x 25 one. */
  lines?: 50 | 25;
  /** The centre of the view on the 320 x 200 screen, x 0..319 and y 0..199 (default [160, 100]). */
  centre?: readonly [number, number];
  /** The same as `centre`. */
  center?: readonly [number, number];
}

/** The fields of a SAUCE record; each may be left out (an empty field). */
export interface Sauce {
  title?: string;
  author?: string;
  group?: string;
}

export interface ConvertOptions extends View {
  /** A picture smaller than the screen enlarged to fill it. */
  fit?: boolean;
  /** A picture narrower than the screen moved to the middle of its width. */
  middle?: boolean;
  /** A SAUCE record at the end of the ANSI picture: true, or its fields. */
  sauce?: boolean | Sauce;
  /** Also the PNG `render` writes of the ANSI picture. */
  png?: boolean;
}

export interface Converted {
  /** The .ANS file's bytes. */
  ans: Uint8Array;
  /** The PNG of the ANSI picture, when `png` was asked for. */
  png?: Uint8Array;
}

export interface RenderOptions {
  /** Stretch the height by 6/5, as a 4:3 monitor shows the text screen. */
  aspect?: boolean;
}

/** The part of the 320 x 200 screen a view shows, in screen pixels, edges included. */
export interface ViewBounds {
  centre: [number, number];
  left: number;
  right: number;
  top: number;
  bottom: number;
}

type Bytes = Uint8Array | ArrayBuffer;

/**
 * Converts a picture (GIF, PNG, JPEG, WebP, BMP or TIFF) to an ANSI picture, as
 * `tesseragrapher convert` does. Rejects with an Error whose message says why, in the
 * command's words.
 */
export function convert(picture: Bytes, options: ConvertOptions & {png: true}): Promise<Required<Converted>>;
export function convert(picture: Bytes, options?: ConvertOptions): Promise<Converted>;

/** The PNG of an ANSI picture as a VGA text screen shows it, as `tesseragrapher render` writes it. */
export function render(ans: Bytes, options?: RenderOptions): Promise<Uint8Array>;

/** The GIF the interactive program reads, of any picture, as `convert --to-gif` makes it. */
export function toGif(picture: Bytes): Promise<Uint8Array>;

/** Where a view lies on the screen. */
export function viewOf(view?: View): Promise<ViewBounds>;

/** Starts the module with the wasm's bytes from elsewhere (before the first call). */
export function init(wasm?: Bytes | Promise<Bytes>): Promise<void>;

declare const tesseragrapher: {
  convert: typeof convert;
  render: typeof render;
  toGif: typeof toGif;
  viewOf: typeof viewOf;
  init: typeof init;
};
export default tesseragrapher;
