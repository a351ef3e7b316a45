// Content fingerprint: SHA-256 of a text's UTF-8 bytes as 64 lower-case
// hexadecimal digits. The shell computes the same value over a file's bytes,
// so a fingerprint of text read from a file matches the file's own.

interface DigestPlatform {
  crypto: { subtle: { digest(algorithm: string, data: Uint8Array): Promise<ArrayBuffer> } };
  TextEncoder: new () => { encode(text: string): Uint8Array };
}

const platform = globalThis as unknown as DigestPlatform;

/** SHA-256 of the text's UTF-8 encoding (a lone surrogate becomes U+FFFD). */
export async function sha256Hex(text: string): Promise<string> {
  const bytes = new platform.TextEncoder().encode(text);
  const digest = new Uint8Array(await platform.crypto.subtle.digest("SHA-256", bytes));
  let hex = "";
  for (const byte of digest) hex += byte.toString(16).padStart(2, "0");
  return hex;
}
