// The access check run before and after every tool call and just before each
// rename of an edit: the grant and the link record must be exactly as they
// were when the server started.
import { guardedRead, SMALL_FILE_LIMIT, UserError } from "./files";
import { ACCESS_CHANGED } from "./messages";
import type { StartConfig } from "./start";

export type AccessCheck = () => Promise<void>;

export function accessCheck(config: StartConfig): AccessCheck {
  const managed = config.managed;
  if (!managed) return async () => undefined;
  return async () => {
    let granted = false;
    try {
      const text = await guardedRead(managed.accessPath, SMALL_FILE_LIMIT);
      granted = text === managed.accessText;
      if (granted && managed.linkPath !== null) {
        const link: unknown = JSON.parse(await guardedRead(managed.linkPath, SMALL_FILE_LIMIT));
        granted = typeof link === "string" && link === config.servedPath;
      }
    } catch {
      granted = false;
    }
    if (!granted) throw new UserError(ACCESS_CHANGED);
  };
}
