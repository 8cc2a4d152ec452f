// Fresh identifiers and timestamps for new marks and note changes.

/** A random version-4 UUID in its 36-character lower-case form. */
export function newAnnotationId(): string {
  return crypto.randomUUID().toLowerCase();
}

/**
 * ISO-8601 UTC with milliseconds, always 24 characters, so that timestamps sort
 * chronologically as text.
 */
export function timestamp(at: Date = new Date()): string {
  return at.toISOString();
}
