import { afterEach, describe, expect, it } from "vitest";
import { isAndroidShell, isDesktopShell, isMobileSchemeShell, isMobileShell } from "./host";

type TestWindow = { webkit?: unknown; __QUILLMOOR_MOBILE__?: unknown };

afterEach(() => {
  delete (window as TestWindow).webkit;
  delete (window as TestWindow).__QUILLMOOR_MOBILE__;
});

describe("host detection", () => {
  it("sees the desktop shell only while its command bridge is on the window", () => {
    expect(isDesktopShell()).toBe(false);
    (window as TestWindow).webkit = { messageHandlers: { quillmoor: { postMessage: async () => null } } };
    expect(isDesktopShell()).toBe(true);
    // Another handler on the same object is not the shell's bridge.
    (window as TestWindow).webkit = { messageHandlers: { other: { postMessage: async () => null } } };
    expect(isDesktopShell()).toBe(false);
  });

  it("is no mobile shell in a plain page, even when a platform layer says android", () => {
    (window as TestWindow).__QUILLMOOR_MOBILE__ = { platform: "android" };
    expect([isMobileSchemeShell(), isAndroidShell(), isMobileShell()]).toEqual([false, false, false]);
  });
});
