// What a TypeScript user writes; tsc holds it to the package's types.
import { convert, render, toGif, viewOf, init } from 'tesseragrapher';
import tesseragrapher from 'tesseragrapher';

export async function example(bytes: Uint8Array): Promise<number> {
  const { ans, png } = await convert(bytes, { zoom: 2, lines: 25, centre: [160, 100],
                                              sauce: { title: 'Rose' }, png: true });
  const again: Uint8Array = await render(ans, { aspect: true });
  const gif: Uint8Array = await toGif(bytes.buffer as ArrayBuffer);
  const box = await viewOf({ zoom: 3 });
  const plain = await tesseragrapher.convert(bytes);
  const maybe: Uint8Array | undefined = plain.png;
  void init;
  return png.length + again.length + gif.length + box.left + (maybe?.length ?? 0);
}
