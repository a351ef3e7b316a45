import { afterEach, describe, expect, it, vi } from "vitest";
import { nativeRecognize, prefersNativeOcr } from "./native";

const linux = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";
const mac = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 (KHTML, like Gecko)";

function desktopShell(agent: string) {
  const postMessage = vi.fn(async () => "LINE 1\nLINE 2");
  vi.stubGlobal("webkit", { messageHandlers: { quillmoor: { postMessage } } });
  vi.spyOn(navigator, "userAgent", "get").mockReturnValue(agent);
  return postMessage;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("native recognition", () => {
  it("is preferred only by the desktop shell on a Mac, never in this shell", () => {
    desktopShell(linux);
    expect(prefersNativeOcr()).toBe(false);
    desktopShell(mac);
    expect(prefersNativeOcr()).toBe(true);
    vi.unstubAllGlobals();
    expect(prefersNativeOcr()).toBe(false); // a Mac browser without the shell
  });

  it("sends the canvas as bare base64 JPEG with the barcode flag", async () => {
    const post = desktopShell(mac);
    const canvas = document.createElement("canvas");
    const toDataURL = vi.fn(() => "data:image/jpeg;base64,QUJD");
    canvas.toDataURL = toDataURL as never;
    expect(await nativeRecognize(canvas, true)).toBe("LINE 1\nLINE 2");
    expect(toDataURL).toHaveBeenCalledWith("image/jpeg", 0.94);
    expect(post).toHaveBeenCalledWith({ cmd: "recognize_image", args: { image: "QUJD", barcode: true } });
  });
});
