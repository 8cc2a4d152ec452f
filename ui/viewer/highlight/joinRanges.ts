// The selection of a word drag: from the earlier word's start to the later word's end.

/** A range from the earlier start of `anchor` and `word` to the end of the later of the two. */
export function joinRanges(anchor: Range, word: Range): Range {
  const joined = anchor.cloneRange();
  if (anchor.compareBoundaryPoints(Range.START_TO_START, word) <= 0) {
    joined.setEnd(word.endContainer, word.endOffset);
  } else {
    joined.setStart(word.startContainer, word.startOffset);
    joined.setEnd(anchor.endContainer, anchor.endOffset);
  }
  return joined;
}
