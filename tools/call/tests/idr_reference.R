# The IDR fit of brenvik (through tests/idr_values) against the copula
# mixture written here afresh in R: the pseudo-data from rank(), the latent
# scale by bisection on pnorm(), the bivariate density through mahalanobis(),
# the weighted moments for the M step within the same bounds as ours.  Our
# fitted model must be a fixed point of this EM, and its local and global IDR
# what R computes there.  Fixtures: pairs drawn from the model with ties,
# pairs with little signal, and pairs that draw the usual start to a fit with
# every pair in one component, where the other starts must find a mixture.
# Usage: Rscript idr_reference.R IDR_VALUES
args <- commandArgs(trailingOnly = TRUE)
driver <- args[1]

marginal <- function(z, m) m$p * pnorm((z - m$mu) / m$sigma) + (1 - m$p) * pnorm(z)
marginal_density <- function(z, m) m$p * dnorm((z - m$mu) / m$sigma) / m$sigma + (1 - m$p) * dnorm(z)
latent <- function(u, m) {  # bisection on every value at once
  lo <- rep(-30, length(u)); hi <- rep(30, length(u))
  for (i in 1:70) {
    mid <- (lo + hi) / 2
    below <- marginal(mid, m) < u
    lo <- ifelse(below, mid, lo); hi <- ifelse(below, hi, mid)
  }
  (lo + hi) / 2
}
density2 <- function(z, mu, sigma, rho) {
  s <- sigma^2 * matrix(c(1, rho, rho, 1), 2)
  exp(-0.5 * mahalanobis(z, c(mu, mu), s)) / (2 * pi * sqrt(det(s)))
}

# The mean local idr of every pair whose local idr is at most its own.
global_idr <- function(local) {
  sorted <- sort(local)
  (cumsum(sorted) / seq_along(sorted))[findInterval(local, sorted)]
}

# The model's E step at m: the local and global IDR of every pair, and the
# model one M step on.
em_step <- function(x, y, m) {
  n <- length(x)
  u <- cbind(rank(x) / (n + 1), rank(y) / (n + 1))
  z <- cbind(latent(u[, 1], m), latent(u[, 2], m))
  signal <- m$p * density2(z, m$mu, m$sigma, m$rho)
  noise <- (1 - m$p) * density2(z, 0, 1, 0)
  k <- signal / (signal + noise)
  w <- sum(k)
  mu <- min(8, sum(k * (z[, 1] + z[, 2])) / (2 * w))  # the cap of ours
  centred <- z - mu
  squares <- sum(k * rowSums(centred^2))
  local <- noise / (signal + noise)
  list(local = local,
       next_model = c(mu, max(0.2, sqrt(squares / (2 * w))),
                      2 * sum(k * centred[, 1] * centred[, 2]) / squares, w / n))
}

draw <- function(n, mu, sigma, rho, p) {
  a <- rnorm(n); b <- rnorm(n)
  s <- runif(n) < p
  cbind(ifelse(s, mu + sigma * a, a), ifelse(s, mu + sigma * (rho * a + sqrt(1 - rho^2) * b), b))
}

set.seed(11)
fixtures <- list(
  tied = round(draw(160, 2.5, 1, 0.8, 0.5) * 4) / 4,  # many ties in both lists
  faint = draw(120, 1.2, 1.3, 0.4, 0.3),
  strong = draw(140, 3, 1, 0.85, 0.45)
)
set.seed(4)
fixtures$caught <- draw(150, 1.7, 1.2, 0.6, 0.75)
caught_by_start <- "caught"  # the usual start alone ends on a poorer optimum here
failures <- 0
for (name in names(fixtures)) {
  pairs <- fixtures[[name]]
  input <- tempfile()
  write.table(format(pairs, digits = 17), input, quote = FALSE, row.names = FALSE, col.names = FALSE)
  out <- system2(driver, stdin = input, stdout = TRUE)
  unlink(input)
  as_model <- function(line) {
    v <- as.numeric(strsplit(line, " ")[[1]][2:5])
    list(mu = v[1], sigma = v[2], rho = v[3], p = v[4])
  }
  single <- as_model(out[1])
  best <- as_model(out[2])
  model <- unlist(best)
  ours <- do.call(rbind, lapply(strsplit(out[-(1:2)], " "), as.numeric))
  ref <- em_step(pairs[, 1], pairs[, 2], best)
  problems <- c(
    if (max(abs(ref$next_model - model)) > 1e-5)
      sprintf("not a fixed point: %s goes on to %s", toString(signif(model, 6)), toString(signif(ref$next_model, 6))),
    if (name %in% caught_by_start && !(single$p > 0.99 && best$p < 0.99 && best$p > 0.01))
      sprintf("the usual start's share %g and the fit's %g: not a fit caught by one component and rescued", single$p, best$p),
    if (max(abs(ours[, 1] - ref$local)) > 1e-6) sprintf("local idr off by up to %g", max(abs(ours[, 1] - ref$local))),
    # near 1 the local idr of many pairs differ in their last bits only, and their order there sets the global
    if (max(abs(ours[, 2] - global_idr(ours[, 1]))) > 1e-12) sprintf("global IDR off by up to %g", max(abs(ours[, 2] - global_idr(ours[, 1]))))
  )
  for (p in problems) cat("FAIL:", name, p, "\n")
  failures <- failures + length(problems)
  cat(name, ": ", nrow(pairs), " pairs, ", sum(ours[, 2] <= 0.05), " at IDR <= 0.05, share ", signif(best$p, 3),
      " (the usual start alone: ", signif(single$p, 3), ")\n", sep = "")
}
quit(status = if (failures > 0) 1 else 0)
